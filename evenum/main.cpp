// Wczytuje liczbę całkowitą i mówi, czy jest parzysta, czy nieparzysta.
#include <iostream>

int a;

int main()
{
    std::cout << "Sprawdzamy czy liczba jest parzysta" << std::endl;
    std::cin >> a;

    if (a % 2 == 0)
        std::cout << "evenum";
    else
        std::cout << "liczba nieparzysta";
}

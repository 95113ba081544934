// evenum: reads a whole number and tells whether it is even or odd.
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

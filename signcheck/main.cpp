// Wczytuje liczbę całkowitą i mówi, czy jest dodatnia, ujemna, czy jest zerem.
// Nie wypisuje żadnego pytania.
#include <iostream>

int x;

int main()
{
    std::cin >> x;

    if (x > 0)
        std::cout << "liczba dodatnia";
    else if (x < 0)
        std::cout << "liczba ujemna";
    else
        std::cout << "jest to zero";
}

// Wczytuje dwie liczby całkowite i mówi, czy pierwsza dzieli się przez drugą.
// Nie wypisuje żadnych pytań.
#include <iostream>

int a, b; // dzielna i dzielnik

int main()
{
    std::cin >> a >> b;

    // Resztę liczymy na 64 bitach, bo na 32 -2147483648 % -1 przerywa program.
    if (b == 0)
        std::cout << "nie dzielimy przez zero";
    else if (a % static_cast<long long>(b) == 0)
        std::cout << "liczba a dzieli sie przez liczbe b";
    else
        std::cout << "liczba a nie dzieli sie przez liczbe b";
}

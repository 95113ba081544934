// Pyta o dwie liczby całkowite i mówi, czy pierwsza dzieli się przez drugą.
// Przed pytaniami wypisuje nagłówek.
#include <iostream>

int a, b; // dzielna i dzielnik

int main()
{
    std::cout << "Sprawdzamy divtest " << std::endl;
    std::cout << "Podaj pierwsza liczbe";
    std::cin >> a;
    std::cout << "Podaj druga liczbe";
    std::cin >> b;

    // Resztę liczymy na 64 bitach, bo na 32 -2147483648 % -1 przerywa program.
    if (b == 0)
        std::cout << "Nie mo\xBF" "na dzielic przez zero" << std::endl; // 0xBF to „ż” w kodowaniu Windows-1250
    else if (a % static_cast<long long>(b) == 0)
        std::cout << "Liczba pierwsza dzieli sie przez druga";
    else
        std::cout << "Liczba pierwsza nie dzieli sie przez druga";
}

// divprompt: asks for two whole numbers and tells whether the first is
// divisible by the second.
#include <iostream>

int a, b; // the dividend and the divisor

int main()
{
    std::cout << "Sprawdzamy divtest " << std::endl;
    std::cout << "Podaj pierwsza liczbe";
    std::cin >> a;
    std::cout << "Podaj druga liczbe";
    std::cin >> b;

    // The remainder is taken in 64 bits: in 32 bits, -2147483648 % -1 traps.
    if (b == 0)
        std::cout << "Nie mo\xBF" "na dzielic przez zero" << std::endl; // 0xBF: z with a dot, Windows-1250
    else if (a % static_cast<long long>(b) == 0)
        std::cout << "Liczba pierwsza dzieli sie przez druga";
    else
        std::cout << "Liczba pierwsza nie dzieli sie przez druga";
}

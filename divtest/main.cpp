// divtest: reads two whole numbers and tells whether the first is divisible
// by the second; no prompts.
#include <iostream>

int a, b; // the dividend and the divisor

int main()
{
    std::cin >> a >> b;

    // The remainder is taken in 64 bits: in 32 bits, -2147483648 % -1 traps.
    if (b == 0)
        std::cout << "nie dzielimy przez zero";
    else if (a % static_cast<long long>(b) == 0)
        std::cout << "liczba a dzieli sie przez liczbe b";
    else
        std::cout << "liczba a nie dzieli sie przez liczbe b";
}

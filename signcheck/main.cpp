// signcheck: reads a whole number and tells whether it is positive,
// negative or zero.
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

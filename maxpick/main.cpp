// maxpick: asks for three numbers a, b and c and names the largest.
#include <iostream>

float a, b, c;

int main()
{
    std::cout << "Sprawdzamy ktora z liczb jest najwieksza" << std::endl;
    std::cout << "Podaj liczbe a ";
    std::cin >> a;
    std::cout << "Podaj liczbe b ";
    std::cin >> b;
    std::cout << "Podaj liczbe c ";
    std::cin >> c;

    // A largest value that two or three numbers share is named by its
    // later letter.
    if (a > b && a > c)
        std::cout << "Najwieksza jest liczba a";
    else if (b > c && b > a)
        std::cout << "Najwieksza jest liczba b";
    else if (c >= a && c >= b)
        std::cout << "Najwieksza jest liczba c";
    else // a and b share the largest value
        std::cout << "Najwieksza jest liczba b";
}

// Pyta o trzy liczby a, b i c i mówi, która z nich jest największa.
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

    // Gdy największą wartość mają dwie lub trzy liczby, program podaje
    // tę z nich, której litera jest dalej w alfabecie.
    if (a > b && a > c)
        std::cout << "Najwieksza jest liczba a";
    else if (b > c && b > a)
        std::cout << "Najwieksza jest liczba b";
    else if (c >= a && c >= b)
        std::cout << "Najwieksza jest liczba c";
    else // największą wartość mają a i b
        std::cout << "Najwieksza jest liczba b";
}

// sidekind: asks for three side lengths and tells whether they make a
// triangle; if they do, names its kind and writes its area (Heron's formula).
#include <cfloat>
#include <cmath>
#include <iostream>

float a, b, c; // the sides, as read
float p;       // half the perimeter
float P;       // the area
// Heron's product p(p-a)(p-b)(p-c), in extended precision, so the area is
// still right when the product would not fit in a float.
long double h;

int main()
{
    std::cout << "Podaj dlugosci bokow trojkata" << std::endl;
    std::cout << "Podaj dlugosc pierwszego boku ";
    std::cin >> a;
    std::cout << "Podaj dlugosc drugiego boku ";
    std::cin >> b;
    std::cout << "Podaj dlugosc trzeciego bouk ";
    std::cin >> c;

    // The sums are taken in extended precision and never rounded back to
    // float, so a side far smaller than the others still counts.
    if (!((long double)a + b > c && (long double)a + c > b && (long double)b + c > a)) {
        std::cout << "nie mozna zbudowac trojkata";
        return 0;
    }

    if (a == b && b == c)
        std::cout << "Jest to trojkat rownoboczny";
    else if (a == b || b == c || a == c)
        std::cout << "Jest to trojkat rownoramienny";
    else
        std::cout << "Jest to trojkat roznoboczny";

    p = ((long double)a + b + c) / 2;
    h = (long double)p * ((long double)p - a) * ((long double)p - b) * ((long double)p - c);
    // A product that a float holds as a normal number is rounded to float
    // before the root is taken; one too large or too small for that keeps
    // its extended precision, and only the root is rounded.
    if (h == 0 || (h >= FLT_MIN && h <= FLT_MAX))
        P = std::sqrt((float)h);
    else
        P = (float)std::sqrt(h);
    std::cout << std::endl << "Pole wynosi " << P;
}

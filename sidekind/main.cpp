// Pyta o długości trzech boków i mówi, czy da się z nich zbudować trójkąt.
// Jeśli tak, podaje jego rodzaj i pole, obliczone ze wzoru Herona.
#include <cfloat>
#include <cmath>
#include <iostream>

float a, b, c; // boki, tak jak je wczytano
float p;       // połowa obwodu
float P;       // pole
// Iloczyn p(p-a)(p-b)(p-c) ze wzoru Herona, w rozszerzonej precyzji: pole
// wychodzi dobrze także wtedy, gdy iloczyn nie zmieściłby się w typie float.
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

    // Sumy są liczone w rozszerzonej precyzji, bez zaokrąglania do float,
    // więc nawet bok dużo krótszy od pozostałych wpływa na wynik.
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
    // Iloczyn, który typ float mieści jako liczbę znormalizowaną, zaokrąglamy
    // do float przed obliczeniem pierwiastka; zbyt duży lub zbyt mały zostaje
    // w rozszerzonej precyzji i zaokrąglany jest dopiero jego pierwiastek.
    if (h == 0 || (h >= FLT_MIN && h <= FLT_MAX))
        P = std::sqrt((float)h);
    else
        P = (float)std::sqrt(h);
    std::cout << std::endl << "Pole wynosi " << P;
}

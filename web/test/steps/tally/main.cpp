// Zliczanie ocen: funkcja lambda, która zmienia zmienną przez referencję,
// i struktura z referencją do licznika.
#include <iostream>

struct Licznik {
    int& ile;
    void dodaj() { ile++; }
};

int main()
{
    int oceny[5] = {5, 3, 4, 5, 2};
    int piatki = 0;
    int suma = 0;
    auto policz = [&suma](int ocena) { suma += ocena; };
    Licznik licznik{piatki};
    for (int i = 0; i < 5; i++) {
        policz(oceny[i]);
        if (oceny[i] == 5)
            licznik.dodaj();
    }
    std::cout << "Piatki: " << piatki << ", suma: " << suma << "\n";
}

// Figury z metodami wirtualnymi i działanie wybrane wskaźnikiem do funkcji.
#include <iostream>

struct Figura {
    int bok;
    virtual int pole() { return 0; }
    virtual ~Figura() {}
};

struct Kwadrat : Figura {
    int pole() override { return bok * bok; }
};

struct Trojkat : Figura {
    int wysokosc;
    // The product comes before the halving, so only the final result is truncated: 4 * 5 / 2 gives
    // 10.
    int pole() override { return bok * wysokosc / 2; }
};

int dodaj(int a, int b) { return a + b; }
int odejmij(int a, int b) { return a - b; }

int main()
{
    Kwadrat k;
    k.bok = 3;
    Trojkat t;
    t.bok = 4;
    t.wysokosc = 5;
    // Base pointers keep each object's own pole(); copies stored as Figura would return 0.
    Figura* figury[2] = {&k, &t};
    int (*dzialanie)(int, int) = dodaj;
    int suma = 0;
    for (int i = 0; i < 2; i++)
        suma = dzialanie(suma, figury[i]->pole());
    // suma is 0 + 9 + 10 = 19 here; the retargeted pointer then yields 18.
    dzialanie = odejmij;
    std::cout << suma << " " << dzialanie(suma, 1) << "\n";
}

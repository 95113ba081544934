// Czekanie: dla liczby ujemnej czeka bez końca, aż zmieni się zmienna, której nic nie zmienia.
#include <iostream>

// volatile: program odczytuje ją za każdym razem na nowo.
volatile bool waiting = true;

int main()
{
    int n;
    std::cin >> n;
    if (n < 0) {
        std::cout << "Czekam...\n";
        while (waiting) {}
    }
    std::cout << "Liczba " << n << "\n";
}

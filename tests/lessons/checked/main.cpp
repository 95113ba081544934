// Dzielenie z kontrolą: o błędzie pisze do strumienia błędów, a wynik na standardowe wyjście.
#include <iostream>

int main()
{
    int a, b;
    std::cout << "Podaj dwie liczby: ";
    std::cin >> a >> b;
    if (b == 0) {
        std::cerr << "Błąd: nie można dzielić przez zero\n";
        return 1;
    }
    std::cout << a << " / " << b << " = " << a / b << "\n";
    std::cerr << "Gotowe.\n";
}

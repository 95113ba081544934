// Zaliczenie: sprawdza liczbę punktów; gdy jest spoza zakresu od 0 do 100, kończy się kodem 3.
#include <iostream>

int main()
{
    int points;
    std::cin >> points;
    if (points < 0 || points > 100) {
        std::cout << "Zła liczba punktów\n";
        return 3;
    }
    std::cout << (points >= 50 ? "zaliczone" : "niezaliczone") << "\n";
    return 0;
}

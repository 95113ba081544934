// Zamiana tekstu na liczbę: std::stoi przerywa program, gdy tekst nie zaczyna się od liczby.
#include <iostream>
#include <string>

int main()
{
    std::string tekst;
    std::cin >> tekst;
    int liczba = std::stoi(tekst);
    std::cout << "Podwojona: " << 2 * liczba << "\n";
}

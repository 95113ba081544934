// Zadanie jak na maturze: czyta liczby z pliku liczby.txt, a odpowiedzi zapisuje w pliku wyniki.txt.
#include <fstream>
#include <iostream>

// Keeps only running totals in a single pass; the output file is opened after the loop, so a
// missing input leaves an earlier wyniki.txt untouched.
int main()
{
    std::ifstream dane("liczby.txt");
    if (!dane) {
        std::cerr << "Nie ma pliku liczby.txt\n";
        return 1;
    }
    int liczba;
    int ile = 0, parzyste = 0, najwieksza = 0;
    long long suma = 0;
    // Ends at end of file or at the first text that does not read as an int.
    while (dane >> liczba) {
        // The first number is taken unconditionally, so -5 and -3 give -3, not the initial 0.
        if (ile == 0 || liczba > najwieksza)
            najwieksza = liczba;
        if (liczba % 2 == 0)
            parzyste++;
        suma += liczba;
        ile++;
    }
    std::ofstream wyniki("wyniki.txt");
    wyniki << "Liczb: " << ile << "\n";
    wyniki << "Parzystych: " << parzyste << "\n";
    wyniki << "Najwieksza: " << najwieksza << "\n";
    wyniki << "Suma: " << suma << "\n";
    std::cout << "Zapisano odpowiedzi w pliku wyniki.txt\n";
}

// Suma trzech liczb: wczytuje je do tablicy i dodaje w pętli.
#include <iostream>

int main()
{
    int numbers[3];
    for (int i = 0; i < 3; i++)
        std::cin >> numbers[i];
    int sum = 0;
    for (int i = 0; i < 3; i++)
        sum += numbers[i];
    std::cout << "Suma: " << sum << "\n";
}

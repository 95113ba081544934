// Szukanie: zwraca wskaźnik do szukanej liczby, a gdy jej nie ma, wskaźnik pusty, którego program nie sprawdza.
#include <iostream>

int *find(int *numbers, int count, int wanted)
{
    for (int i = 0; i < count; i++)
        if (numbers[i] == wanted)
            return &numbers[i];
    return nullptr;
}

int main()
{
    int numbers[] = {4, 8, 15, 16, 23, 42};
    int wanted;
    std::cin >> wanted;
    int *found = find(numbers, 6, wanted);
    *found = 0;
    std::cout << "Wyzerowano liczbę " << wanted << "\n";
}

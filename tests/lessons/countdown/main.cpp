// Odliczanie: wypisuje liczby od 0 do n - 1, ale zapomina zwiększyć i, więc pętla nie kończy się nigdy.
#include <iostream>

int main()
{
    int n;
    std::cin >> n;
    int i = 0;
    while (i < n)
        std::cout << i << "\n";
    std::cout << "Koniec\n";
}

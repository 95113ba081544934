// Wiersze: dla każdej wczytanej liczby n wypisuje liczby od 1 do n, każdą w osobnym wierszu.
#include <iostream>

int main()
{
    int n;
    while (std::cin >> n)
        for (int i = 1; i <= n; i++)
            std::cout << i << std::endl;
}

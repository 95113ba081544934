// Tabliczka mnożenia: wypełnia tablicę dwuwymiarową iloczynami i ją wypisuje.
#include <iostream>

int main()
{
    int n;
    std::cout << "Ile wierszy i kolumn (od 1 do 4)? ";
    std::cin >> n;
    // Keeps both indexes inside the 4 by 4 table.
    if (n < 1 || n > 4)
        return 1;
    int table[4][4] = {};
    // Indexes start at 0 but factors at 1: table[1][2] holds 2 * 3 = 6.
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            table[i][j] = (i + 1) * (j + 1);
    for (int i = 0; i < n; i++) {
        for (int j = 0; j < n; j++)
            std::cout << table[i][j] << " ";
        std::cout << "\n";
    }
}

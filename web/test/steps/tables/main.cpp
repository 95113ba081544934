/*
 * Adds a grid's two rows into one array, then totals it.
 */
#include <iostream>

int total(int t[], int n)
{
    int s = 0;
    for (int i = 0; i < n; i++)
        s += t[i];
    return s;
}

int main()
{
    int grid[2][3] = {{1, 2, 3}, {4, 5, 6}};
    int row[3];
    for (int c = 0; c < 3; c++)
        row[c] = grid[0][c] + grid[1][c];
    // Writing through p turns 5, 7, 9 into 5, 0, 9, so the total is 14.
    int *p = &row[1];
    *p = 0;
    std::cout << total(row, 3) << "\n";
}

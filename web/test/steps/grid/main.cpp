/*
 * Fills a 3 by 3 table with 0 to 8 and prints half its diagonal's sum.
 */
#include <iostream>

const int N = 3;
int seen[N];

int diagonal(int m[][N], int n)
{
    int sum = 0;
    int i = 0;
    // The body runs before the test, so n must be at least 1.
    do {
        sum += m[i][i];
        seen[i] = 1;
        i++;
    } while (i < n);
    return sum;
}

int main()
{
    int m[N][N];
    for (int r = 0; r < N; r++)
        for (int c = 0; c < N; c++)
            m[r][c] = r * N + c;
    // 0 + 4 + 8 is 12, so half is 6.
    double half = diagonal(m, N) / 2.0;
    std::cout << half << "\n";
    return 0;
}

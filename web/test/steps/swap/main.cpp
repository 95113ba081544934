/*
 * Swaps two variables through references, then sums 1 to 3 by recursion.
 */
#include <iostream>

void swap(int &a, int &b)
{
    int t = a;
    a = b;
    b = t;
}

int sum(int n)
{
    // Ends the recursion, which only an n of 0 or more reaches.
    if (n == 0)
        return 0;
    int rest = sum(n - 1);
    return n + rest;
}

int main()
{
    int x = 1, y = 2;
    swap(x, y);
    std::cout << x << y << "\n";
    int s = sum(3);
    std::cout << s << "\n";
}

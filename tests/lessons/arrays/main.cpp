// Tablice w rekurencji: każde wywołanie ma własną tablicę stu tysięcy liczb.
#include <iostream>

int deepest(int n)
{
    int numbers[100000];
    numbers[n % 100000] = n;
    if (n == 0)
        return numbers[0];
    return deepest(n - 1) + numbers[n % 100000] % 2;
}

int main()
{
    int n;
    std::cin >> n;
    std::cout << deepest(n) << "\n";
}

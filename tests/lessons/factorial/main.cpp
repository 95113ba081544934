// Silnia: liczy n! funkcją, która wywołuje samą siebie.
#include <iostream>

int calls = 0;

long long factorial(int n)
{
    calls++;
    if (n <= 1)
        return 1;
    return n * factorial(n - 1);
}

int main()
{
    int n;
    std::cin >> n;
    long long result = factorial(n);
    std::cout << n << "! = " << result << "\n";
}

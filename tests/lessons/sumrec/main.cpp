// Suma od 1 do n: liczy ją funkcją, która wywołuje samą siebie n razy.
#include <iostream>

long long sum(int n)
{
    if (n == 0)
        return 0;
    return sum(n - 1) + n;
}

int main()
{
    int n;
    std::cin >> n;
    std::cout << "Suma od 1 do " << n << " wynosi " << sum(n) << "\n";
}

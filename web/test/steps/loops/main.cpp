/*
 * Sums 1 to n, then runs two do loops and a for loop that skips and stops early.
 */
#include <iostream>

int main()
{
    int n;
    std::cin >> n;
    int sum = 0;
    int i = 1;
    while (i <= n) {
        sum += i;
        i++;
    }
    int j = 0;
    // Runs once even when n is 0, leaving j at 1.
    do j++; while (j < n);
    int k = 10;
    do {
        k -= 3;
    } while (k > 0);
    // Adds 0, 2 and 3, so sum grows by 5.
    for (int m = 0; m < 6; m++) {
        if (m == 1)
            continue;
        if (m == 4)
            break;
        sum += m;
    }
    std::cout << sum << " " << j << " " << k << "\n";
    return 0;
}

/*
 * Counts the even integers read until input ends or is not a number.
 */
#include <iostream>

bool even(int n)
{
    return n % 2 == 0;
}

int main()
{
    int x;
    int count = 0;
    while (std::cin >> x)
        if (even(x))
            count++;
    std::cout << count << "\n";
}

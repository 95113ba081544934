/*
 * Prints the Fibonacci number for 4, which is 3, by double recursion.
 */
#include <iostream>

int fib(int n)
{
    if (n < 2)
        return n;
    return fib(n - 1) + fib(n - 2);
}

int main()
{
    int n = 4;
    std::cout << fib(n) << "\n";
}

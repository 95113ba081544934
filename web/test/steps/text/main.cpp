/*
 * Sorts a word's bytes into capitals, small letters and others, then prints a square and the sum
 * of the three counts.
 */
#include <iostream>
#include <string>

int square(int x)
{
    return x * x;
}

int plusOne(int x)
{
    return x + 1;
}

int sumTo(const int t[], int n)
{
    // No elements sum to 0; each call adds the last element and passes on the rest.
    if (n == 0) return 0;
    return t[n - 1] + sumTo(t, n - 1);
}

int main()
{
    std::string word;
    std::cin >> word;
    int upper = 0, lower = 0, other = 0;
    for (std::size_t i = 0; i < word.size(); i++) {
        char c = word[i];
        if (c >= 'A' && c <= 'Z') upper++;
        else if (c >= 'a' && c <= 'z')
            lower++;
        else
            other++;
    }
    int t[3] = {upper, lower, other};
    // Two capitals give (2 + 1) squared, 9.
    int r = square(plusOne(t[0]));
    std::cout << r << " " << sumTo(t, 3) << "\n";
}

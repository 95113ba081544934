/*
 * Prints an array element, a word, a bool and a counter: 1abc11.
 */
#include <array>
#include <iostream>

int main()
{
    std::array<int, 3> a = {1, 2, 3};
    char word[4] = "abc";
    bool ok = a[1] == 2;
    static int calls = 0;
    calls++;
    std::cout << a[0] << word << ok << calls << "\n";
}

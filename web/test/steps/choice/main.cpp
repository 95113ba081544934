/*
 * Scores the input's characters until it ends; >> skips whitespace, so "a b x" gives 1 + 2 - 1 =
 * 2.
 */
#include <iostream>

int main()
{
    char c;
    int points = 0;
    while (std::cin >> c) {
        switch (c) {
        case 'a':
            points += 1;
            break;
        case 'b':
        case 'c':
            points += 2;
            break;
        default:
            points--;
        }
    }
    std::cout << "Punkty: " << points << "\n";
}

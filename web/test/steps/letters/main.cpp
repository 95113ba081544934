/*
 * Counts the lowercase vowels in one word, y included, and prints the count and the last one
 * found.
 */
#include <iostream>
#include <string>

bool vowel(char c)
{
    switch (c) {
    case 'a': case 'e': case 'i': case 'o': case 'u': case 'y':
        return true;
    default:
        return false;
    }
}

int main()
{
    std::string word;
    std::cin >> word;
    int count = 0;
    // Stays a space when the word has no vowel.
    char last = ' ';
    for (char c : word) {
        bool v = vowel(c);
        if (!v)
            continue;
        count++;
        last = c;
    }
    std::cout << count << " " << last << "\n";
}

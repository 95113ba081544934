/*
 * Adds up prices for the choices read until 0, then prints the total, marked when it is prime.
 */
#include <iostream>

const int PRICES[3] = {4, 7, 12};

bool isPrime(int n)
{
    if (n < 2)
        return false;
    // A divisor above the square root pairs with one below it, so testing up to d * d <= n is
    // enough.
    for (int d = 2; d * d <= n; d++)
        if (n % d == 0)
            return false;
    return true;
}

int price(int item, int count = 1)
{
    return PRICES[item] * count;
}

int main()
{
    int choice;
    int total = 0;
    do {
        std::cout << "1, 2, 3 albo 0: ";
        std::cin >> choice;
        switch (choice) {
        case 1:
            total += price(0);
            break;
        case 2:
            total += price(1, 2);
            break;
        case 3:
            total += price(2);
            break;
        }
    } while (choice != 0);
    char answer;
    // Takes the character that >> left unread after the number, such as the newline.
    std::cin.get(answer);
    std::cout << total << (isPrime(total) ? " pierwsza" : "") << "\n";
}

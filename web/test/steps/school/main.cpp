/*
 * Prints the results of two overloads for each non-negative number read, then a mean and two
 * integers pushed past a limit.
 */
#include <iostream>

struct Student {
    char name[8];
    int grades[3];
    double mean() const
    {
        // Dividing by 3.0 keeps the fraction: 14 / 3.0 prints as 4.66667.
        return (grades[0] + grades[1] + grades[2]) / 3.0;
    }
};

namespace school {
namespace data {
Student best = {"Ola", {5, 4, 5}};
}
}

static int twice(int x) { return 2 * x; }
// The cast cuts the fraction off: 1.5 gives 4.5, then 4.
int twice(double x) { return static_cast<int>(3 * x); }

int main()
{
    long long big = 2147483647;
    big++;
    unsigned u = 0;
    // Unsigned arithmetic wraps, so 0 becomes the largest unsigned value.
    u--;
    int n;
    while (true) {
        if (!(std::cin >> n))
            break;
        if (n < 0)
            continue;
        std::cout << twice(n) << twice(1.5) << " ";
    }
    const Student &s = school::data::best;
    std::cout << s.mean() << big << u << "\n";
    return 0;
}

/*
 * Moves a copy of a point and lets the result decide whether main returns early.
 */
#include <iostream>

struct Point {
    int x;
    int y;
};

int moves = 0;

Point moved(Point p, int by)
{
    moves++;
    p.x += by;
    return p;
}

int main()
{
    Point start = {1, 2};
    int never;
    Point end = moved(start, 3);
    // end.x is 1 + 3 = 4, so main returns 3 here and prints nothing.
    if (end.x > 3)
        return 3;
    never = 1;
    std::cout << never << "\n";
}

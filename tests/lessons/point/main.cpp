// Punkt: wczytuje nazwę i współrzędne punktu, a potem przesuwa go w prawo.
#include <iostream>
#include <string>

struct Point {
    int x, y;
};

void moveRight(Point &p, int by)
{
    p.x += by;
}

int main()
{
    std::string name;
    Point p{0, 0};
    std::cin >> name >> p.x >> p.y;
    moveRight(p, 5);
    std::cout << name << " (" << p.x << ", " << p.y << ")\n";
}

// Pole kwadratu: te same nazwy co w programie circle, inne znaczenie.
#include <iostream>

int count = 2;

struct Shape {
    int size;
    int area() { return size * size; }
};

void show(int value)
{
    std::cout << "Kwadrat: " << value << "\n";
}

int main()
{
    Shape s{5};
    for (int i = 0; i < count; i++) {
        show(s.area());
        s.size += 2;
    }
    return 0;
}

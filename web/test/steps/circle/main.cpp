// Pole koła: te same nazwy co w programie square, inne znaczenie.
#include <iostream>

int count = 3;

struct Shape {
    int size;
    int area() { return 3 * size * size; }
};

void show(int value)
{
    std::cout << "Kolo: " << value << "\n";
}

int main()
{
    Shape s{2};
    for (int i = 0; i < count; i++) {
        show(s.area());
        s.size++;
    }
}

// Średnia: dzieli sumę przez liczbę ocen; przy zerze ocen dzieli przez zero.
#include <iostream>

int main()
{
    int sum, count;
    std::cin >> sum >> count;
    std::cout << "Średnia: " << sum / count << "\n";
}

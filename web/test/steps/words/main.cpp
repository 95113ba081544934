/*
 * Greets the name read and prints the highest of the grades after it.
 */
#include <iostream>
#include <string>
#include <vector>

int main()
{
    std::string name;
    std::cin >> name;
    std::string greeting = "Cześć, " + name;
    std::vector<int> grades;
    int g;
    while (std::cin >> g)
        grades.push_back(g);
    // Stays 0 when no grade is above 0 or none is read.
    int best = 0;
    for (int grade : grades)
        if (grade > best)
            best = grade;
    std::cout << greeting << "! " << best << "\n";
}

// giftgap: asks for an age; the grandmother gives twice the age, the
// grandfather the age plus 20. Writes both gifts and who gave more, by how much.
#include <iostream>

int x; // the age

int main()
{
    std::cout << "Podaj prosze ile masz lat ";
    std::cin >> x;

    // The gifts are worked out in 64 bits: for the largest ages twice the
    // age does not fit in an int.
    std::cout << "od babci dostal " << 2LL * x << std::endl;
    std::cout << "od dziadka dostal " << x + 20LL << std::endl;
    // The gap between 2x and x + 20 is x - 20 one way, 20 - x the other.
    if (2LL * x > x + 20LL)
        std::cout << "fidek dostal wiecej od babci niz od dziadka o " << x - 20LL;
    else
        std::cout << "fidek dostal wiecej od dziadka niz od babci o " << 20LL - x;
}

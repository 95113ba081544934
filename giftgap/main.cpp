// Pyta o wiek i mówi, kto daje więcej, babcia czy dziadek, i o ile więcej.
// Babcia daje kwotę równą podwojonemu wiekowi, dziadek – wiekowi plus 20.
#include <iostream>

int x; // wiek

int main()
{
    std::cout << "Podaj prosze ile masz lat ";
    std::cin >> x;

    // Kwoty są liczone na 64 bitach, bo dla największych wartości wieku
    // podwojony wiek nie mieści się w typie int.
    std::cout << "od babci dostal " << 2LL * x << std::endl;
    std::cout << "od dziadka dostal " << x + 20LL << std::endl;
    // Różnica między 2x a x + 20 wynosi x - 20 albo, w drugą stronę, 20 - x.
    if (2LL * x > x + 20LL)
        std::cout << "fidek dostal wiecej od babci niz od dziadka o " << x - 20LL;
    else
        std::cout << "fidek dostal wiecej od dziadka niz od babci o " << 20LL - x;
}

// divprompt and divtest make the same test with different texts; both run
// this table.
#pragma once

#include <ostream>
#include <string>
#include <vector>

enum class Verdict { Divisible, NotDivisible, ZeroDivisor };

struct DivisionCase {
    std::string name;
    std::string input;
    Verdict verdict;
};

inline std::ostream& operator<<(std::ostream& os, const DivisionCase& c)
{
    return os << c.name;
}

inline const std::vector<DivisionCase> kDivisionCases = {
    {"Divisible", "10\n5\n", Verdict::Divisible},
    {"Not_divisible", "10\n3\n", Verdict::NotDivisible},
    {"Divisible_one_line", "12 4", Verdict::Divisible},
    {"Not_divisible_one_line", "12 5", Verdict::NotDivisible},
    // The first must divide by the second, not the reverse.
    {"Divisor_larger", "3\n6\n", Verdict::NotDivisible},
    {"Zero_dividend", "0\n7\n", Verdict::Divisible},
    {"Negative_dividend", "-9\n3\n", Verdict::Divisible},
    {"Negative_divisor", "9\n-3\n", Verdict::Divisible},
    {"Both_negative", "-9\n-3\n", Verdict::Divisible},
    {"Negative_divisor_not", "7\n-2\n", Verdict::NotDivisible},
    {"Negative_dividend_not", "-7\n2\n", Verdict::NotDivisible},
    {"Both_negative_not", "-7\n-2\n", Verdict::NotDivisible},
    {"Zero_divisor", "5\n0\n", Verdict::ZeroDivisor},
    {"Zero_divides_nothing", "0\n0\n", Verdict::ZeroDivisor},
    // In 32 bits the quotient of the smallest int by -1 overflows.
    {"Smallest_int_by_minus_one", "-2147483648\n-1\n", Verdict::Divisible},
    {"Smallest_int_by_two", "-2147483648\n2\n", Verdict::Divisible},
    {"Smallest_int_by_itself", "-2147483648\n-2147483648\n", Verdict::Divisible},
    {"Largest_int_by_minus_one", "2147483647\n-1\n", Verdict::Divisible},
    {"Largest_int_by_smallest", "2147483647\n-2147483648\n", Verdict::NotDivisible},
    {"Smallest_int_by_largest", "-2147483648\n2147483647\n", Verdict::NotDivisible},
    // Any failed read leaves the divisor zero.
    {"Letters_first", "abc\n5\n", Verdict::ZeroDivisor},
    {"Letters_second", "10\nabc\n", Verdict::ZeroDivisor},
    {"Only_one_number", "10\n", Verdict::ZeroDivisor},
    {"Empty", "", Verdict::ZeroDivisor},
    // Beyond the int range: the int of that sign furthest from zero, and the
    // next read gives zero.
    {"Beyond_int_range", "99999999999\n5\n", Verdict::ZeroDivisor},
    {"Below_int_range", "-99999999999\n1\n", Verdict::ZeroDivisor},
    {"Crlf_line_ends", "10\r\n5\r\n", Verdict::Divisible},
    {"Text_after_divisor_ignored", "10 5abc", Verdict::Divisible},
};

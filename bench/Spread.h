#ifndef SPREAD_H
#define SPREAD_H

// The median, 95th percentile and largest of a benchmark's measurements,
// and how a table row shows them.

#include <QString>
#include <algorithm>
#include <vector>

struct Spread
{
    double median = 0;
    double p95 = 0;
    double max = 0;

    static Spread of(std::vector<double> values)
    {
        Spread spread;
        if (values.empty())
            return spread;
        std::sort(values.begin(), values.end());
        spread.median = values[values.size() / 2];
        spread.p95 = values[std::min(values.size() - 1, values.size() * 95 / 100)];
        spread.max = values.back();
        return spread;
    }

    QString shown(int decimals) const
    {
        return QStringLiteral("%1 / %2 / %3").arg(median, 0, 'f', decimals).arg(p95, 0, 'f', decimals).arg(max, 0, 'f', decimals);
    }
};

#endif

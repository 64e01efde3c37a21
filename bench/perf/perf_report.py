"""Tables and aims, printed the same way by every benchmark."""

import statistics


def print_table(title, header, rows):
    """An aligned plain-text table under a title line."""
    cells = [[str(value) for value in row] for row in [header] + rows]
    widths = [max(len(row[index]) for row in cells) for index in range(len(header))]
    print(f"\n== {title}")
    def numeric(value):
        return value[:1].isdigit() or value == "-"

    # Figures to the right, words to the left; the header follows its column.
    right = [index > 0 and any(numeric(row[index]) for row in cells[1:])
             for index in range(len(header))]
    for number, row in enumerate(cells):
        print("  " + "  ".join(value.rjust(widths[index]) if right[index] else value.ljust(widths[index])
                               for index, value in enumerate(row)).rstrip())
        if number == 0:
            print("  " + "  ".join("-" * width for width in widths))


def print_aims(aims):
    """aims: (text, met) pairs; met is True, False or None (not measured)."""
    for text, met in aims:
        verdict = {True: "MET", False: "MISSED", None: "NOT MEASURED"}[met]
        print(f"  aim: {text}: {verdict}")


def ratio(numerator, denominator):
    if numerator is None or not denominator:
        return "-"
    return f"{numerator / denominator:.2f}"


def median(values):
    return statistics.median(values) if values else None


def show(value, unit=""):
    if value is None:
        return "-"
    if isinstance(value, float):
        return f"{value:.3f}{unit}"
    return f"{value}{unit}"

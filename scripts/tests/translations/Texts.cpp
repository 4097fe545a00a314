// Texts for the translation check's own test: one translated, one not, one whose translation
// loses a placeholder, in each mechanism.
void texts()
{
    translated("Port %d is open.");
    translated("Port %d is closed.");
    translated("Cannot open %s: %s.");
    QCoreApplication::translate("Sample", "Port %1 is open.");
    QCoreApplication::translate("Sample", "Port %1 is closed.");
    QCoreApplication::translate("Sample", "Cannot open %1: %2.");
}

#pragma once

// Typing in the date editors (QDateEdit, and QDateTimeEdit with numeric sections such as
// "dd/MM/yyyy"), as in any date field: digits fill the date from the section where typing
// starts (the selected one, the one clicked, the first when the whole text is selected), each
// section moving on to the next when complete, so "15122026" and "15/12/2026" both give
// 15/12/2026; a separator moves to the next section (after a section completed by its digits
// it counts as typed already); Backspace takes back the last digit. A day is kept whole while the
// month and year are typed (31, then 01 for January, is the 31st); a year left with two digits is
// taken in the 2000s. The window hears of the typed value (dateChanged) once, when the typing
// ends or the last section is complete, never of a half-typed date. Qt's own editors take a digit
// only over a selected section, so typing after a click or over the whole text was lost.

class QDateTimeEdit;

// Gives that typing to one editor (once; an editor whose format shows names, such as "MMM" or
// "AP", is left as Qt types it).
void InstalarTecladoFecha(QDateTimeEdit* editor);

// Every date editor of the program types that way: each gets it when first polished. Called at
// start; windows of the foundation call it too (it runs once).
void InstalarTecladoFechas();

/*
 * Tests that PonerSoloLectura locks editors and buttons while leaving other controls alone, and
 * that Qt's standard buttons read in Spanish once the Qt translations are installed.
 */
#include "tsmTraduccionesQt.h"
#include "tsmUtilsVentanas.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTranslator>
#include <QWidget>

#include <gtest/gtest.h>

TEST(PonerSoloLectura, EditoresDeSoloLecturaYBotonesDeshabilitados)
{
    QWidget forma;
    auto* ed = new QLineEdit(&forma);
    auto* memo = new QPlainTextEdit(&forma);
    auto* spin = new QSpinBox(&forma); // a "readOnly" property
    auto* boton = new QPushButton(&forma);
    auto* chk = new QCheckBox(&forma); // neither: left alone
    // Both directions run on the same widgets, so the false pass also proves that unlocking undoes
    // locking.
    for (const bool soloLectura : {true, false}) {
        SCOPED_TRACE(soloLectura);
        PonerSoloLectura(&forma, soloLectura);
        EXPECT_EQ(ed->isReadOnly(), soloLectura);
        EXPECT_EQ(memo->isReadOnly(), soloLectura);
        EXPECT_EQ(spin->isReadOnly(), soloLectura);
        EXPECT_EQ(boton->isEnabled(), !soloLectura);
        EXPECT_TRUE(chk->isEnabled());
    }
}

// Qt's own buttons and dialogs speak Spanish once the program loaded Qt's translations.
TEST(TraduccionesQt, LosBotonesEstandarHablanEspanol)
{
    // The translator is removed and deleted before the check, so it does not outlive this test.
    QTranslator* traductor = InstalarTraduccionesQt();
    ASSERT_NE(traductor, nullptr);
    QDialogButtonBox caja(QDialogButtonBox::Ok | QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    QStringList textos;
    for (const auto b : {QDialogButtonBox::Ok, QDialogButtonBox::Save, QDialogButtonBox::Cancel})
        textos << caja.button(b)->text().remove(u'&');
    QCoreApplication::removeTranslator(traductor);
    delete traductor;
    EXPECT_EQ(textos, (QStringList{"Aceptar", "Guardar", "Cancelar"}));
}

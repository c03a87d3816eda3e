#include "tsmUtilsVentanas.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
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

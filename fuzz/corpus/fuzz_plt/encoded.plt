IN;SP1;PE<=GÂOÅgÎ¿¿gÎhÎ¿¿hÎ:Ã>Å<_Á@yÂigxlÍÎ;PE7sG`[`Pa
ik;PU;
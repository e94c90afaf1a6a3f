^XA
^FX Code 128: subset B by default, start C, start B with a switch to C, automatic mode, GS1 through >8 and mode D.
^FX zpl-renderer-js 3.4.0 does not switch to subset C at >5: those two codes are wider in its picture.
^FX decodifica: Code128 KORVA-123
^FX decodifica: Code128 000123456789
^FX decodifica: Code128 AB123456
^FX decodifica: Code128 LOTE2026123456
^FX decodifica: Code128 ]C1010789012345678910LOTE7\x1D3103001234
^FX decodifica: Code128 ]C1010789012345678910ABC
^PW800^LL1200^BY2
^FO60,30^BCN,100,Y,N,N^FDKORVA-123^FS
^FO60,190^BCN,100,Y,N,N^FD>;000123456789^FS
^FO60,350^BCN,100,N,N,N^FD>:AB>5123456^FS
^FO60,500^BCN,100,Y,N,N,A^FDLOTE2026123456^FS
^FO60,660^BCN,100,Y,N,N^FD>;>8010789012345678910>6LOTE7>8>53103001234^FS
^FO60,880^BCN,100,Y,N,N,D^FD(01)07890123456789(10)ABC^FS
^XZ

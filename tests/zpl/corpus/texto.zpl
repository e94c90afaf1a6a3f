^XA
^FX Fonts 0 and A to H, the four orientations, a text block with its justifications, UTF-8 and hex escapes.
^CI28^PW800^LL800
^FO20,20^A0N,50,50^FDFonte 0 escalável^FS
^FO20,80^A0N,30,20^FDFonte 0 estreita 30x20^FS
^FO20,130^AAN,18,10^FDFonte A ampliada^FS
^FO20,160^ABN^FDFonte B^FS
^FO20,180^ADN,36,20^FDFonte D 36x20^FS
^FO20,230^AEN,28,15^FDFonte E^FS
^FO20,270^AFN,26,13^FDFonte F^FS
^FO20,310^AHN,21,13^FDFonte H^FS
^FO20,350^AGN,60,40^FDG^FS
^FO600,20^A0R,40,40^FDGirada R^FS
^FO680,20^A0B,40,40^FDGirada B^FS
^FO560,560^A0I,40,40^FDInvertida^FS
^FT20,470^A0N,40,40^FDLinha de base^FS
^CF0,28
^FO20,500^FB500,4,5,C^FDUm bloco centrado com texto bastante longo para quebrar em várias linhas^FS
^FO20,640^FB500,2,0,R^FDÀ direita\&segunda linha^FS
^FO20,720^FH^FDEscape _C3_A9 hex^FS
^XZ
